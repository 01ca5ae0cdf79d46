/*
 * Tells an instance's format from its text and extracts the customer count a benchmark file
 * states. `fileFront` supplies enough text for both steps, and the format found first decides
 * where the count is looked for.
 */
#include "instance/InstanceFormat.h"

#include <fstream>
#include <string_view>

#include "instance/ReaderSupport.h"

namespace fleet {

InstanceFormat instanceFormatOf(std::string_view text) {
    // A byte-order mark, which some editors write, is no part of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The brace is tested before the bracket because JSON text holds brackets for its lists as
    // well.
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string_view::npos && text[first] == '{')
        return InstanceFormat::Json;
    // The maritime header list opens near the front; a road file has no brackets.
    if (text.substr(0, 4096).find('[') != std::string_view::npos)
        return InstanceFormat::Maritime;
    return InstanceFormat::Road;
}

std::string fileFront(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string front(4096, '\0');
    in.read(front.data(), static_cast<std::streamsize>(front.size()));
    // Cuts the buffer to the bytes read: fewer for a short file, none when the open failed.
    front.resize(static_cast<std::size_t>(in.gcount()));
    return front;
}

std::optional<int> statedCustomerCount(std::string_view text, InstanceFormat format) {
    std::string_view field;
    if (format == InstanceFormat::Road) {
        const auto fields = splitFields(text.substr(0, text.find('\n')));
        if (fields.empty())
            return std::nullopt;
        field = fields[0];
    } else if (format == InstanceFormat::Maritime) {
        const std::size_t open = text.find('[');
        if (open == std::string_view::npos)
            return std::nullopt;
        const std::string_view rest = text.substr(open + 1);
        field = rest.substr(0, rest.find_first_of(",]"));
    } else {
        return std::nullopt;
    }
    // A maritime header may write the count as a decimal, so "[50.0, ..." states 50, whereas
    // "50.0" on a road file's first line states nothing.
    const ParsedNumber count =
        parseNumber(field, format == InstanceFormat::Road ? NumberRule::UnsignedWhole
                                                          : NumberRule::WholePartOfDecimal);
    if (!count.ok || count.value < 0)
        return std::nullopt;
    return count.value;
}

}  // namespace fleet
