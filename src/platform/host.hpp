// A host: the machine under the game. The console calls it through Device; the entry point
// also asks it to start.
#pragma once

#include <optional>
#include <string>

#include "screen/device.hpp"

namespace pelvorin {

class Host : public Device {
public:
    // Makes the host ready to run the game; the reason it cannot, in one line, otherwise.
    virtual std::optional<std::string> Start() = 0;
};

}  // namespace pelvorin
