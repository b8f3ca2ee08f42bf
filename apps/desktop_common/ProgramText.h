#pragma once

#include <QString>
#include <string>

// The two kinds of 8-bit text the window hands on: the program's texts
// (messages, passwords, the page range) are Windows-1252, as the engines
// read them; file names are native paths, as the file system gives them.
namespace orv {

QString FromProgramText(const std::string& text);
std::string ToProgramText(const QString& text);

QString FromNativePath(const std::string& path);
std::string ToNativePath(const QString& path);

}  // namespace orv
