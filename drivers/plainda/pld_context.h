// PldContext: the plain display driver, one context per init_plainda. It draws every request
// straight into the host's window (and its backing store) through the request handling it
// shares with the accelerated driver, and answers itself what is the plain driver's own:
//
//   19, 24           reply +2 = 0
//   23               sub-code +10 with an absolute value below 100: reply +2 = 0 and the
//                    display state's current viewport = +6
//   38, 102          the viewport record of +2 gets the rectangle +4, +6, +8, +10
//   39               the record of +2 removed
//   40               bit 0x2 of the byte at +14 set;  103: bit 0x2 of the byte at +22 set
//
// Viewport numbers outside 0-63 are bad packets, left unchanged. Every other code that the
// shared handling does not answer (25, 42, 44, 46, 47, 59, 66, 73, 96, 97, 100, 101, 105, 113,
// ...) is left unchanged.
#pragma once

#include "drivers/common/gdi_driver.h"

namespace plainda {

class PldContext : public drivers::GdiDriver {
  public:
    explicit PldContext(const drivers::GdiScreenColors& screen);
    // Removes the context's viewport records.
    ~PldContext() override;

    // One request; the reply is in the packet.
    void request(OrbelDisplayState& state, OrbelPacket& packet);

  protected:
    std::optional<drivers::GdiViewportRect> viewport_rect(int number, bool for_clear) override;

  private:
    bool plain_request(OrbelDisplayState& state, OrbelPacket& packet);
};

// The answer of the configure entry: code 60 gets "Fake config data for plainda.dll" with its
// zero at +4 and its length at +2; other codes nothing.
void pld_configure_answer(OrbelPacket& packet);

}  // namespace plainda
