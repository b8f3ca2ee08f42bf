#pragma once

#include "PageFixture.h"
#include "PdxEPS.h"
#include "PdxTextFunnel.h"

namespace orvtest {

// The page drawn as the EPS output into a writer the renderer owns, which
// then holds the page's PostScript.
const orv::pdx::TPDFEPSExport& DrawnAsEPS(RenderedPage& page, double dpi);

// The page drawn as the text output at 72 DPI into a funnel the renderer
// owns, which then holds the page's blocks.
const orv::pdx::TPDFTextFunnel& DrawnAsText(RenderedPage& page);

}  // namespace orvtest
