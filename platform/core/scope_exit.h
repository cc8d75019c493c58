#pragma once
// Runs a function when the scope it was made in ends, also by an exception.
#include <utility>

namespace platform {

template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

// auto done = platform::OnScopeExit([&] { ... });
template <class F>
[[nodiscard]] ScopeExit<F> OnScopeExit(F f) {
    return ScopeExit<F>(std::move(f));
}

}  // namespace platform
