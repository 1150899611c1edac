#pragma once
// What the control tests share: a parent (or owner) window that keeps every message it receives,
// and a bounded wait for pop-ups to free themselves.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/ui/CapturingPopup.h"
#include "platform/ui/Window.h"

namespace controls_test {

struct Received {
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    friend bool operator==(const Received&, const Received&) = default;
};

// A top-level window with a handle that records what it receives.
class RecordingParent : public QWidget {
public:
    RecordingParent()
        : binding_(this, [this](platform::Message& m) {
              received.push_back({m.message, m.wParam, m.lParam});
              return platform::MessageResult{0};
          }) {}
    platform::WindowHandle handle() const { return binding_.handle(); }
    std::vector<Received> of(uint32_t message) const {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.message == message)
                out.push_back(r);
        return out;
    }
    std::vector<Received> received;

private:
    platform::ui::MessageWindowBinding binding_;
};

inline bool PopupsFreed(int32_t before) {
    return kxtest::PumpUntil([&] { return platform::ui::CapturingPopup::liveCount() == before; });
}

}  // namespace controls_test
