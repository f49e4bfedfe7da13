# What the program calls itself in its version resource, its installer and the Apps list.
# The version is the project's (project() in the top-level CMakeLists.txt).
set(QVX_PRODUCT_NAME "Quorvex System Tray")
set(QVX_PUBLISHER "The QuorvexV3_SysTray authors")
set(QVX_COPYRIGHT "Copyright (c) 2026 ${QVX_PUBLISHER}")
