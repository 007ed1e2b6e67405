// A value, or the reason why there is none: what the readers of module files hand back, so that a refusal
// can say what is wrong with the file.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace RS {

// How a refusal of a file whose headers or tables point outside it, or outside one another, begins.
constexpr const char* CutShort = "cut short or damaged: ";

template <class T>
class Outcome {
public:
    Outcome(T value) : value(std::move(value)) {} // NOLINT(google-explicit-constructor): a value is a success

    // `problem` is a phrase that completes "cannot read the resources of "<file>": ...".
    static Outcome Refusal(const std::string& problem) {
        Outcome outcome;
        outcome.problem = problem;
        return outcome;
    }
    // The same refusal for another kind of value.
    template <class Other>
    static Outcome Refusal(const Outcome<Other>& other) {
        return Refusal(other.Problem());
    }

    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
    const std::string& Problem() const { return problem; }

private:
    Outcome() = default;

    std::optional<T> value;
    std::string problem;
};

} // namespace RS
