#pragma once
// Between the request pacing (RequestPacing.cpp) and the bridge's default callbacks: a request
// that waited in a pacing queue and never left raised no wait state, so the outcome the bridge
// reports for it (onCanceled when it is cancelled in the queue, onError when it cannot be sent)
// must end none. UI thread only.

namespace kxl {
class VodavoZeverMessage;
}

namespace bridge {

// Marks, for its lifetime, the request whose outcome is being reported although it never left.
// Scopes nest (a handler may cancel again from inside its callback).
class UnsentRequestOutcome {
public:
    explicit UnsentRequestOutcome(const kxl::VodavoZeverMessage* request);
    ~UnsentRequestOutcome();
    UnsentRequestOutcome(const UnsentRequestOutcome&) = delete;
    UnsentRequestOutcome& operator=(const UnsentRequestOutcome&) = delete;

private:
    const kxl::VodavoZeverMessage* previous_;
    bool previousActive_;
};

// True while the outcome of this request, which never left, is being reported.
bool IsUnsentRequestOutcome(const kxl::VodavoZeverMessage* request);

}  // namespace bridge
