#pragma once
// A reference to one field of ConversionSettings that can live in a constant
// table: the settings file's key table and the option table both name their
// fields this way.
//
//   constexpr SettingField quality = SettingField::Of<&ConversionSettings::output, &OutputSettings::jpgQuality>();
//   std::visit(..., quality.In(settings));

#include <cstdint>
#include <string>
#include <variant>

#include "settings/ConversionSettings.h"

namespace tolvane {

using FieldPointer = std::variant<int8_t*, int32_t*, float*, std::string*>;
using ConstFieldPointer = std::variant<const int8_t*, const int32_t*, const float*, const std::string*>;

class SettingField {
public:
    constexpr SettingField() = default;

    template <auto Group, auto Key>
    static constexpr SettingField Of() {
        SettingField field;
        field.at_ = [](ConversionSettings& s) -> FieldPointer { return &((s.*Group).*Key); };
        field.atConst_ = [](const ConversionSettings& s) -> ConstFieldPointer { return &((s.*Group).*Key); };
        field.group_ = [](const ConversionSettings& s) -> const void* { return &(s.*Group); };
        return field;
    }

    constexpr explicit operator bool() const { return at_ != nullptr; }
    // The same field: each field has accessors of its own.
    constexpr bool operator==(const SettingField& other) const { return at_ == other.at_; }
    FieldPointer In(ConversionSettings& settings) const { return at_(settings); }
    ConstFieldPointer In(const ConversionSettings& settings) const { return atConst_(settings); }

    // Whether the field is a member of `group`, one of the groups of `settings`.
    template <typename Group>
    bool IsIn(const ConversionSettings& settings, const Group& group) const {
        return group_ && group_(settings) == static_cast<const void*>(&group);
    }
    // The field's value as a number; 0 for a text field.
    double NumberIn(const ConversionSettings& settings) const;
    // Stores a whole number in the field's width (a byte keeps the low 8 bits).
    void SetNumber(ConversionSettings& settings, int32_t value) const;
    // Fractions go only to fraction fields and texts only to text fields.
    void SetFraction(ConversionSettings& settings, float value) const;
    void SetText(ConversionSettings& settings, std::string value) const;

private:
    FieldPointer (*at_)(ConversionSettings&) = nullptr;
    ConstFieldPointer (*atConst_)(const ConversionSettings&) = nullptr;
    const void* (*group_)(const ConversionSettings&) = nullptr;
};

// Names a field by its group member and key member:
// TOLVANE_SETTING(output, jpgQuality).
#define TOLVANE_SETTING(group, key) \
    ::tolvane::SettingField::Of<&::tolvane::ConversionSettings::group, \
                                &decltype(::tolvane::ConversionSettings::group)::key>()

}  // namespace tolvane
