#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tables/TableTypes.h"

namespace lw::tables {

/// Number of characters (UTF-8 code points) in `text`. Bytes of a malformed sequence count like
/// the characters they would start, so no text is ever cut inside a sequence.
std::size_t CountCharacters(std::string_view text);
/// The longest prefix of `text` with at most `maxCharacters` characters.
std::string_view CutToCharacters(std::string_view text, std::size_t maxCharacters);

/// ASCII letters compared without case; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

/// Turns `value` into what a field of `def` stores: the alternative its type holds, text cut to
/// the field's size, numbers range-checked, an empty text becoming null for non-text fields.
/// Throws TableError naming the field when the value does not convert.
Value ConvertForField(const FieldDef& def, Value value);

/// A stored value of a field of `def`, read as another kind (null reads as "", 0 or false).
/// Throws TableError naming the field when the value cannot be read that way.
std::string ValueAsString(const FieldDef& def, const Value& value);
std::int64_t ValueAsLargeInt(const FieldDef& def, const Value& value);
std::int32_t ValueAsInteger(const FieldDef& def, const Value& value);
bool ValueAsBoolean(const FieldDef& def, const Value& value);
double ValueAsFloat(const FieldDef& def, const Value& value);
double ValueAsDateTime(const FieldDef& def, const Value& value);

}  // namespace lw::tables
