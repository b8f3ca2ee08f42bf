/*
 * Reads a type 4 function's program text from its stream and parses it once into program_. Each
 * Transform clips the inputs and looks up a cache keyed by their raw bytes. Only a cache miss runs
 * the program, on the one shared calculator.
 */
#include "PDPostScriptFunction.h"

#include <algorithm>
#include <cstring>

#include "Limits.h"
#include "PDStream.h"
#include "PostScriptCalculator.h"

namespace orv {

TovPDPostScriptFunction::TovPDPostScriptFunction(TovPDStream& stream) { ok_ = Read(stream); }

bool TovPDPostScriptFunction::Read(TovPDStream& stream) {
  const TovPDDictionary* dictionary = stream.GetDictionary();
  if (!dictionary || !ReadDomainAndRange(*dictionary) || !hasRange_) return false;
  std::string text;
  try {
    stream.Reset();
    for (int32_t byte = stream.GetChar(); byte >= 0; byte = stream.GetChar()) {
      // A program that reaches the limit fails the whole function instead of being cut short.
      if (text.size() == limits::kMaxCalculatorProgram) return false;
      text.push_back(static_cast<char>(byte));
    }
  } catch (const TException&) {
    return false;
  }
  program_ = TCalculatorProgram::FromStream(text);
  return true;
}

void TovPDPostScriptFunction::Transform(const TValues& inputs, TValues& outputs) const {
  TValues clipped{};
  for (int32_t i = 0; i < m_; ++i) clipped[i] = ClipToDomain(i, inputs[i]);
  // The key is built from the clipped values, so with a Domain of [0 1] the inputs 1.5 and 2 share
  // one entry.
  std::string key(sizeof(double) * static_cast<size_t>(m_), '\0');
  std::memcpy(key.data(), clipped.data(), key.size());
  auto known = results_.find(key);
  if (known == results_.end()) {
    // A full cache is emptied all at once, not trimmed entry by entry.
    if (results_.size() >= limits::kMaxTintCacheEntries) results_.clear();
    known = results_.emplace(std::move(key), Evaluate(clipped)).first;
  }
  std::copy(known->second.begin(), known->second.end(), outputs.begin());
}

std::vector<double> TovPDPostScriptFunction::Evaluate(const TValues& inputs) const {
  std::vector<double> outputs(static_cast<size_t>(n_));
  calculator_.ClearStack();
  for (int32_t i = 0; i < m_; ++i) calculator_.Push(inputs[i]);
  try {
    calculator_.Run(program_);
  } catch (const EDecodeError&) {
    for (int32_t j = 0; j < n_; ++j) outputs[j] = ClipToRange(j, 0.0);
    return outputs;
  }
  // Popping runs in reverse because the top of the stack holds the last output.
  for (int32_t j = n_; j-- > 0;) outputs[j] = ClipToRange(j, calculator_.Pop());
  return outputs;
}

}  // namespace orv
