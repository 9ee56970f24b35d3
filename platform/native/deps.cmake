# The keyed file store signs its files with HMAC-SHA256 from OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED)
target_link_libraries(pw_native PUBLIC OpenSSL::Crypto)
