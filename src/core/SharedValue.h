#pragma once

#include <memory>
#include <utility>

// A value that several holders read at once and none changes: made from a value, copied by reference,
// and never empty. It has no default and no moved-from state (a move copies), so a holder can rely on
// it without checking.
template <typename T>
class SharedValue {
public:
    explicit SharedValue(T value)
        : m_value(std::make_shared<const T>(std::move(value))) {}
    SharedValue(const SharedValue&) = default;
    SharedValue& operator=(const SharedValue&) = default;
    ~SharedValue() = default;

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    // Whether both hold the same value, not an equal one.
    bool isSameAs(const SharedValue& other) const { return m_value == other.m_value; }

private:
    std::shared_ptr<const T> m_value;
};
