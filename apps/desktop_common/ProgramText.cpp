#include "ProgramText.h"

#include <QFile>

#include "CodePage1252.h"

namespace orv {

QString FromProgramText(const std::string& text) { return QString::fromStdU16String(cp1252::Decode(text)); }

std::string ToProgramText(const QString& text) { return cp1252::Encode(text.toStdU16String()); }

QString FromNativePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToNativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// One encoding with the paths: a message built around a path keeps its bytes.
QString FromShownText(const std::string& text) { return FromNativePath(text); }

std::string ToShownText(const QString& text) { return ToNativePath(text); }

}  // namespace orv
