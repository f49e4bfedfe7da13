// A picture: an object that yields an icon handle, 0 for a blank picture. A Picture that is
// null is "none", the absence of any picture. The image owns its handle and frees it when
// the last holder lets go.
#pragma once

#include <cstdint>
#include <memory>

namespace quorvex {

class PictureImage {
public:
    virtual ~PictureImage() = default;
    virtual std::uintptr_t Handle() const = 0;
};

using Picture = std::shared_ptr<const PictureImage>;

}  // namespace quorvex
