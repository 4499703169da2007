#pragma once
// Resolution variants of library and picture files: "libParvelle.128.so" is
// the 128-dpi variant of "libParvelle.so". Only a base name, a dot, exactly
// three decimal digits, a dot and the extension mark a variant; any other
// name (a base with dots of its own included) is an ordinary file.

#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

struct CVariantName {
    std::string m_baseName; // "libParvelle.so"
    int m_resolution = 0;   // 128
};

// The variant that the file name marks for the extension ("so", "png").
std::optional<CVariantName> ParseVariantName(std::string_view fileName, std::string_view extension);

// In the folder (not below it): every variant of the extension whose
// resolution equals `resolution` replaces its base name by one atomic rename;
// every other variant is deleted. Returns false when a rename or deletion
// failed (the others still happen).
bool SelectResolutionVariants(const std::string& folder, std::string_view extension, int resolution);

} // namespace talvorn
