/*
 * Carries out SettingField's reads and writes: each one visits the pointer to the field and acts
 * by the field's type, so callers can store numbers, fractions or texts without knowing the
 * field's type.
 */
#include "settings/SettingField.h"

namespace tolvane {

namespace {
template <typename... F>
struct Overload : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <typename... F>
Overload(F...) -> Overload<F...>;
}  // namespace

void SettingField::SetNumber(ConversionSettings& settings, int32_t value) const {
    // A number sent to a text field is stored as its decimal digits: 42 becomes "42".
    std::visit(Overload{[value](int8_t* f) { *f = static_cast<int8_t>(value); },
                        [value](int32_t* f) { *f = value; },
                        [value](float* f) { *f = static_cast<float>(value); },
                        [value](std::string* f) { *f = std::to_string(value); }},
               In(settings));
}

void SettingField::SetFraction(ConversionSettings& settings, float value) const {
    // The catch-all lambda makes a fraction sent to a field that is not a float do nothing.
    std::visit(Overload{[value](float* f) { *f = value; }, [](auto*) {}}, In(settings));
}

void SettingField::SetText(ConversionSettings& settings, std::string value) const {
    std::visit(Overload{[&value](std::string* f) { *f = std::move(value); }, [](auto*) {}}, In(settings));
}

double SettingField::NumberIn(const ConversionSettings& settings) const {
    return std::visit(
        [](const auto* pointer) -> double {
            if constexpr (std::is_same_v<decltype(pointer), const std::string*>) return 0;
            else return static_cast<double>(*pointer);
        },
        In(settings));
}

}  // namespace tolvane
