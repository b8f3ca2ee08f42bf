#pragma once

#include <QString>
#include <string>

// The kinds of 8-bit text the window hands on: values typed for the engines
// (passwords, the page range) are Windows-1252, as the engines read them;
// file names are native paths, as the file system gives them; the texts the
// window shows (messages, captions, prompts) are native text like the paths
// they carry, so that a name in any script, and an engine's message naming
// one, shows as the file system has it.
namespace orv {

QString FromProgramText(const std::string& text);
std::string ToProgramText(const QString& text);

QString FromNativePath(const std::string& path);
std::string ToNativePath(const QString& path);

QString FromShownText(const std::string& text);
std::string ToShownText(const QString& text);

}  // namespace orv
