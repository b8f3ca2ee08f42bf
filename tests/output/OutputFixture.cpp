/*
 * Attaches a fresh EPS writer or text funnel to a page's renderer, draws the page in that output
 * kind and returns a reference to the object the renderer now owns.
 */
#include "OutputFixture.h"

#include <memory>
#include <utility>

namespace orvtest {

using orv::pdx::TPDFOutputKind;

const orv::pdx::TPDFEPSExport& DrawnAsEPS(RenderedPage& page, double dpi) {
  auto writer = std::make_unique<orv::pdx::TPDFEPSExport>();
  // The reference is taken before the move; moving the unique_ptr leaves the object where it is,
  // so the reference holds while the renderer keeps the writer.
  const auto& eps = *writer;
  page.renderer->SetEPSWriter(std::move(writer));
  // Kind is set before Draw so the drawing is sent to this output.
  page.renderer->Kind = TPDFOutputKind::EPS;
  page.Draw(dpi);
  return eps;
}

const orv::pdx::TPDFTextFunnel& DrawnAsText(RenderedPage& page) {
  auto funnel = std::make_unique<orv::pdx::TPDFTextFunnel>();
  const auto& blocks = *funnel;
  page.renderer->SetTextFunnel(std::move(funnel));
  page.renderer->Kind = TPDFOutputKind::TextExtraction;
  page.Draw(72);
  return blocks;
}

}  // namespace orvtest
