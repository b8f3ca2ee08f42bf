#pragma once

#include <string>
#include <string_view>

// The fixed texts of an RTF shape property group: {\sp{\sn name}{\sv value}}.
namespace orv {

inline constexpr std::string_view kShapePropertyName = "{\\sp{\\sn ";
inline constexpr std::string_view kShapePropertyValue = "{\\sv ";
inline constexpr std::string_view kShapePropertyNameEnd = "}";
inline constexpr std::string_view kShapePropertyEnd = "}}";

inline std::string ShapeProperty(std::string_view name, std::string_view value) {
  std::string group(kShapePropertyName);
  group.append(name).append(kShapePropertyNameEnd).append(kShapePropertyValue).append(value).append(kShapePropertyEnd);
  return group;
}

}  // namespace orv
