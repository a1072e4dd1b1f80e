#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillmoss {

// Arrays kept as JSON under one key: {"Stage": [...]}. T is anything nlohmann::json
// converts to and from.
class JsonParser {
public:
    static constexpr const char* kKey = "Stage";

    // The array under "Stage"; empty when the text is not such an object or an
    // element does not convert to T.
    template <class T>
    static std::vector<T> FromJson(std::string_view json) {
        const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
        if (root.is_discarded() || !root.is_object()) return {};
        auto it = root.find(kKey);
        if (it == root.end() || !it->is_array()) return {};
        try {
            return it->template get<std::vector<T>>();
        } catch (const nlohmann::json::exception&) {
            return {};
        }
    }

    template <class T>
    static std::string ToJson(const std::vector<T>& arr) {
        return ToJson(arr, false);
    }

    // Pretty printed: indented by four spaces, one element a line.
    template <class T>
    static std::string ToJson(const std::vector<T>& arr, bool prettyPrinted) {
        return write(nlohmann::json{{kKey, arr}}, prettyPrinted);
    }

private:
    static std::string write(const nlohmann::json& root, bool prettyPrinted);
};

} // namespace Quillmoss
