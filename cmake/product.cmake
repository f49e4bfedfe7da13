# What the program calls itself in its version resource, its installer, the Apps list and the
# package manager's manifests; one publisher name for all of them.
# The version is the project's (project() in the top-level CMakeLists.txt).
set(QVX_PRODUCT_NAME "Quorvex System Tray")
set(QVX_PUBLISHER "The QuorvexV3_SysTray authors")
set(QVX_COPYRIGHT "Copyright (c) 2026 ${QVX_PUBLISHER}")
set(QVX_LICENSE "MIT")
# The package manager's identifier (publisher.package).
set(QVX_WINGET_ID "QuorvexV3.SysTray")
# Where a release's installers are published; the manifests name each one's address under it.
# The default is a placeholder: set the real place when building a release.
set(QVX_PLACEHOLDER_DOWNLOAD_URL "https://example.com/QuorvexV3_SysTray/releases/${PROJECT_VERSION}")
set(QVX_DOWNLOAD_URL ${QVX_PLACEHOLDER_DOWNLOAD_URL}
    CACHE STRING "the address under which a release's installers are published")
