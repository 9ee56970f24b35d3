# SDL_mixer plays music and effects for the SDL backend; its headers stay inside the .cpp files.
pkg_check_modules(PW_SDL2_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL2_mixer)
target_link_libraries(pw_audio PRIVATE PkgConfig::PW_SDL2_MIXER)
