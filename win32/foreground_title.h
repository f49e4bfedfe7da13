#pragma once

#include "globals_hot_key.h"

namespace quorvex::win32 {

class ForegroundTitle final : public ForegroundWindow {
public:
    std::u16string ForegroundWindowTitle() override;
};

}  // namespace quorvex::win32
