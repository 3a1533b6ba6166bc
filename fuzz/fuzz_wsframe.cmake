# The WebSocket reader of the link: the server's answer and its frames.
find_package(OpenSSL 3 REQUIRED)
pegloft_fuzz(wsframe)
target_sources(fuzz_wsframe PRIVATE ${root}/src/net/WsWire.cpp)
target_link_libraries(fuzz_wsframe PRIVATE OpenSSL::Crypto)
