# The HTTP post runs cpp-httplib on worker threads. Debian builds cpp-httplib as a library whose
# compile definitions (TLS, compression) must match its users', so they come from pkg-config and
# are public: tests that start an httplib server get the same ones.
find_package(Threads REQUIRED)
pkg_check_modules(PW_CPP_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
target_link_libraries(pw_host PUBLIC PkgConfig::PW_CPP_HTTPLIB Threads::Threads)
