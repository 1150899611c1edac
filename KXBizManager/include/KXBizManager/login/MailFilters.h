#pragma once
// Display filters for mail addresses. A screen stacks them into a chain, built from the inside
// out (each filter is given the next one as its inner filter, which it does not own); calling
// Flitering on the outermost filter runs the chain from the outside in. The account screen
// shows addresses through Hyphen -> Masking -> Truncation.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

class AbMailFilter {
public:
    explicit AbMailFilter(const AbMailFilter* inner = nullptr) : m_pInnerFilter(inner) {}
    AbMailFilter(const AbMailFilter&) = default;
    AbMailFilter& operator=(const AbMailFilter&) = default;
    virtual ~AbMailFilter() = default;

    // The inner filter's result for s, or s itself when there is none.
    virtual std::string Flitering(const std::string& s) const;

protected:
    const AbMailFilter* m_pInnerFilter;
};

// An empty address shows as "-"; any other text goes to the inner filter unchanged.
class Hyphen : public AbMailFilter {
public:
    explicit Hyphen(const AbMailFilter* inner = nullptr) : AbMailFilter(inner) {}
    std::string Flitering(const std::string& s) const override;
};

// A valid address (MailAddressValue::IsValidEmail) is split at its last '@' (a quoted local
// part may hold one, a domain never does) and keeps the first byte of a local part of two
// or three bytes, or the first three of a longer one, and shows "*" for each further byte (a
// one-byte local part becomes "*"); the domain stays. The masked text goes to the inner
// filter. Any other text comes back unchanged and the inner filter is not called.
class Masking : public AbMailFilter {
public:
    explicit Masking(const AbMailFilter* inner = nullptr) : AbMailFilter(inner) {}
    std::string Flitering(const std::string& s) const override;
};

// Shortens a text wider than the limit to its longest start that, followed by "...", is
// narrower than the limit; a text no wider than the limit, or one that no shortening makes
// narrow enough, comes back unchanged. Never splits a character and never calls its inner
// filter.
class Truncation : public AbMailFilter {
public:
    // Width in pixels of a text as the field draws it (the field's drawing context, which
    // must outlive the filter).
    using TextWidth = std::function<int32_t(std::string_view)>;

    Truncation(TextWidth measure, int32_t width, const AbMailFilter* inner = nullptr)
        : AbMailFilter(inner), m_measure(std::move(measure)), m_nWidth(width) {}
    std::string Flitering(const std::string& s) const override;

private:
    TextWidth m_measure;
    int32_t m_nWidth;
};

#pragma GCC visibility pop
