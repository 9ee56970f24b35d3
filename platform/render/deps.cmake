# SDL2 draws the window and the offscreen surfaces, SDL2_image decodes images and SDL2_ttf sets
# system-font text. The render headers name SDL types, so users of pw_render see SDL's headers.
pkg_check_modules(PW_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(PW_SDL2_IMAGE REQUIRED IMPORTED_TARGET GLOBAL SDL2_image)
pkg_check_modules(PW_SDL2_TTF REQUIRED IMPORTED_TARGET GLOBAL SDL2_ttf)
target_link_libraries(pw_render PUBLIC PkgConfig::PW_SDL2 PkgConfig::PW_SDL2_IMAGE
                                       PkgConfig::PW_SDL2_TTF)
