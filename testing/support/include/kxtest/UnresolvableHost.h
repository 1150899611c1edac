#pragma once
// A host name that no lookup can resolve and that fails on this machine at once: its first label
// is longer than the 63 characters a DNS name may have, so the resolver refuses it without asking
// a name server. A test of an unknown host must not depend on an outside name server answering.

namespace kxtest {

inline constexpr const char* kUnresolvableHost =
    "no-such-host-whose-first-label-is-longer-than-any-dns-label-may-be.invalid";

}  // namespace kxtest
