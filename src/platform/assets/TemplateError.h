#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A fault in a template file: where it is (a JSON pointer such as
// "/children/2/components/0/speed", or "line 3, column 14") and why.
class TemplateError : public std::runtime_error {
public:
    TemplateError(std::string where, std::string reason)
        : std::runtime_error((where.empty() ? std::string("/") : where) + ": " + reason),
          where_(where.empty() ? "/" : std::move(where)), reason_(std::move(reason)) {}

    const std::string& where() const { return where_; }
    const std::string& reason() const { return reason_; }

private:
    std::string where_;
    std::string reason_;
};

} // namespace engine
