#include "icon_picture.h"

#include "text_conversion.h"
#include "unique_handle.h"

namespace quorvex::win32 {
namespace {

class IconImage final : public PictureImage {
public:
    explicit IconImage(HICON icon) : icon_(icon) {}
    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(icon_.Get()); }

private:
    UniqueIcon icon_;
};

// A null handle gives a blank picture.
Picture Wrap(HANDLE loaded) {
    // Not make_shared: without RTTI its deleter lookup links the library's shared_ptr support,
    // and with it the exception runtime.
    return Picture(new IconImage(static_cast<HICON>(loaded)));
}

}  // namespace

Picture LoadIconPicture(std::u16string_view path) {
    const std::wstring name = ToWide(path);
    const HANDLE loaded = LoadImageW(nullptr, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                     GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE);
    return loaded ? Wrap(loaded) : nullptr;
}

Picture LoadIconResourcePicture(HINSTANCE instance, int resourceId) {
    return Wrap(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                           GetSystemMetrics(SM_CYSMICON), 0));
}

}  // namespace quorvex::win32
