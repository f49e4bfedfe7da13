#include "icon_picture.h"

#include "text_conversion.h"
#include "unique_handle.h"

namespace quorvex::win32 {
namespace {

class IconImage final : public PictureImage {
public:
    explicit IconImage(HICON icon) : icon_(icon) {}
    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(icon_.get()); }

private:
    UniqueIcon icon_;
};

Picture Wrap(HANDLE loaded) {
    if (!loaded) return nullptr;
    // Not make_shared: without RTTI its deleter lookup links the library's shared_ptr support,
    // and with it the exception runtime.
    return Picture(new IconImage(static_cast<HICON>(loaded)));
}

}  // namespace

Picture LoadIconPicture(std::u16string_view path) {
    const std::wstring name = Wide(path);
    return Wrap(LoadImageW(nullptr, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                           GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
}

Picture LoadIconResourcePicture(HINSTANCE instance, int resourceId) {
    return Wrap(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                           GetSystemMetrics(SM_CYSMICON), 0));
}

}  // namespace quorvex::win32
