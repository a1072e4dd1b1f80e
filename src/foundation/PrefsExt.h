#pragma once

#include <string>
#include <string_view>

namespace Quillmoss {

// Booleans and doubles on top of the stored settings, which only hold integers, floats
// and strings. A bool is the integer 1 or 0; a double is its shortest text that reads back
// as exactly the same double. That text always uses '.' as the decimal point, whatever the
// device's locale, so a value saved under one locale reads back under any other.
class PrefsExt {
public:
    PrefsExt() = delete;

    static void SetBool(std::string_view name, bool booleanValue);
    // True exactly when `name` holds the integer 1; missing or any other value is false.
    static bool GetBool(std::string_view name);
    // As above when `name` exists; `defaultValue` when it does not.
    static bool GetBool(std::string_view name, bool defaultValue);

    static void SetDouble(std::string_view key, double value);
    // Reads the text under `key` (DoubleToString(defaultValue) when missing) as a double.
    // Throws as StringToDouble does when the stored text is not a number.
    static double GetDouble(std::string_view key, double defaultValue);
    static double GetDouble(std::string_view key);

    // Shortest round-trip text, e.g. "0.1", "-2.5e-08", "inf", "nan".
    static std::string DoubleToString(double target);
    // 0 for empty text. Surrounding blanks and a leading '+' are allowed. Throws
    // std::invalid_argument for text that is not a number and std::out_of_range for a
    // number too large for a double.
    static double StringToDouble(std::string_view target);
};

} // namespace Quillmoss
