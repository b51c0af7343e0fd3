// The plain driver's own requests and its configure answer.
#include "drivers/plainda/pld_context.h"

#include <cstdlib>
#include <string_view>

#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "drivers/plainda/pld_viewports.h"

namespace plainda {
namespace {

// A request goes first to the shared handling of GdiDriver, and a code that it declines falls
// through to plain_request. Viewport rectangles are kept outside the context, in the library's
// list keyed by context and number: requests 38 and 102 write them, and GdiDriver asks for them
// through viewport_rect. The configure answer is apart from all this and needs no context.
constexpr drivers::GdiDriverProfile kPlainProfile = {
    .layout_capabilities = 513044,
    .text_row_offset = 0,
    .dot_from_bottom = true,
    .clear_whole_backing_bitmap = true,
    .device_info = drivers::GdiDriverProfile::DeviceInfo::kPlain,
};

constexpr std::string_view kConfigText = "Fake config data for plainda.dll";

// The bit plainda sets in the answer byte of requests 40 and 103: it keeps no viewport windows.
constexpr std::uint8_t kWindowAnswerBit = 0x2;

bool is_viewport_number(int number) {
    return number >= 0 && number < kOrbelViewportCount;
}

void set_answer_bit(OrbelPacket& packet, OrbelByteField answer) {
    // Joined to the byte's other bits, which the host gets back as it sent them: 0x41 becomes
    // 0x43.
    packet.set(answer, packet.get(answer) | kWindowAnswerBit);
}

}  // namespace

PldContext::PldContext(const drivers::GdiScreenColors& screen) : GdiDriver(kPlainProfile, screen) {}

PldContext::~PldContext() {
    // Records are found by the context's address, so any left behind would be taken for those of a
    // later context allocated at the same address.
    pld_remove_viewports_of(this);
}

void PldContext::request(OrbelDisplayState& state, OrbelPacket& packet) {
    if (!handle(state, packet)) plain_request(state, packet);
}

std::optional<drivers::GdiViewportRect> PldContext::viewport_rect(int number, bool for_clear) {
    if (!is_viewport_number(number)) return std::nullopt;
    // A clear adds a missing record with an all-zero rectangle, so from then on the number is
    // found by ordinary lookups too.
    if (for_clear) return pld_find_or_add_viewport(this, number).rect;
    if (const PldViewport* record = pld_find_viewport(this, number)) return record->rect;
    return std::nullopt;
}

bool PldContext::plain_request(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_QUERY_19:
        case OREQ_REGEN_VIEWPORT:
            packet.set(kOrbelReply, 0);
            return true;
        case OREQ_VIEWPORT_EVENT: {
            using F = OrbelViewportEventFields;
            const int number = packet.get(F::kViewport);
            // Both tests come before the first write, so a refused packet and the display state
            // stay unchanged. Sub-codes -99 to 99 pass; 100 and -100 do not.
            if (std::abs(packet.get(F::kSubCode)) >= 100 || !is_viewport_number(number))
                return false;
            packet.set(kOrbelReply, 0);
            state.current_viewport = static_cast<std::int16_t>(number);
            return true;
        }
        case OREQ_SET_VIEWPORT:
        case OREQ_CREATE_VIEWPORT: {
            using F = OrbelViewportRectFields;
            const int number = packet.get(F::kViewport);
            if (!is_viewport_number(number)) return false;
            pld_find_or_add_viewport(this, number).rect = {packet.get(F::kX0), packet.get(F::kY0),
                                                           packet.get(F::kX1), packet.get(F::kY1)};
            return true;
        }
        case OREQ_FREE_VIEWPORT:
            // No range check is needed: records are made only for 0-63, so another number matches
            // none.
            pld_remove_viewport(this, packet.get(OrbelViewportFields::kViewport));
            return true;
        case OREQ_VIEWPORT_WINDOW_SHORTS:
            set_answer_bit(packet, OrbelViewportWindowShortsFields::kAnswer);
            return true;
        case OREQ_VIEWPORT_WINDOW:
            set_answer_bit(packet, OrbelViewportWindowFields::kAnswer);
            return true;
        default:
            return false;
    }
}

void pld_configure_answer(OrbelPacket& packet) {
    if (packet.code() != OREQ_CONFIGURE) return;
    // One byte more than the text, for its zero: 33 bytes for 32 characters. The length set below
    // leaves the zero out.
    auto field = packet.bytes(OrbelConfigureFields::kBlock, kConfigText.size() + 1);
    for (std::size_t i = 0; i < kConfigText.size(); ++i) {
        field[i] = static_cast<std::uint8_t>(kConfigText[i]);
    }
    field[kConfigText.size()] = 0;
    packet.set(OrbelConfigureFields::kLength, static_cast<std::int16_t>(kConfigText.size()));
}

}  // namespace plainda
