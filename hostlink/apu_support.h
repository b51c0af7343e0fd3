// Helpers the utility functions share: the zero length, owned result lists, reading groups of an
// entity data list, printing a module's message, and PICKBOX held at the value of APERTURE.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "hostlink/qel.h"

namespace apu {

// Lengths (and scales) below it count as zero in the utilities' geometry.
inline constexpr double kTiny = 1e-10;

struct ListRelease {
    void operator()(QelItem* list) const { qel_freelist(list); }
};

// A result list the utilities own and release.
using OwnedList = std::unique_ptr<QelItem, ListRelease>;

// The first item of group `code` in a data list, by its value; nothing (or false) when absent.
const char* group_string(const QelItem* data, int code);
std::optional<double> group_real(const QelItem* data, int code);
std::optional<int> group_int(const QelItem* data, int code);
bool group_point(const QelItem* data, int code, double* point);
bool group_name(const QelItem* data, int code, std::int32_t* name);

// Prints message `number` of `module` with qel_printf. False when the host did not take it: the
// retry loops of the picks and prompts then give up rather than ask a host that has gone.
bool print_message(int module, int number);

// The message's text formatted with one string argument, printed as above.
bool print_message_with(int module, int number, const char* argument);

// Sets PICKBOX to the value of APERTURE for its lifetime, so the pick box matches the snap
// aperture; sets it back at the end. Does nothing when either cannot be read.
class PickboxAsAperture {
  public:
    PickboxAsAperture();
    ~PickboxAsAperture();
    PickboxAsAperture(const PickboxAsAperture&) = delete;
    PickboxAsAperture& operator=(const PickboxAsAperture&) = delete;

  private:
    bool saved_ = false;
    std::int16_t pickbox_ = 0;
};

}  // namespace apu
