#pragma once
// The message of the exception a call raises, "" when it raises none.
#include <exception>
#include <string>

namespace test_util {

template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace test_util
