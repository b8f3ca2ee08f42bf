#pragma once

#include <string>

namespace orvtest {

// Names as the file system holds them (UTF-8), beyond Windows-1252 but for
// the accented ones, that a text naming a file must show unchanged: a
// folder (of two levels for the accented) and a file's name without its
// extension.
struct TForeignName {
  const char* script;
  const char* name;
  const char* file;
};
inline constexpr TForeignName kForeignNames[] = {
    {"accented", "Dossier été/Lecture seule ü", "Rapport d'activité 2024 ü"},
    {"Cyrillic", "Отчёты за квартал", "счёт-фактура"},
    {"Japanese", "報告書 第二四半期", "請求書"},
};

// Whether text, decoded as the windows decode what they show, holds name
// as the file system has it.
bool ShowsName(const std::string& text, const std::string& name);

}  // namespace orvtest
