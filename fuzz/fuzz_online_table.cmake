# Server lines through the whole controller and the renderer: every plain C++
# subsystem, the drawing interface and the renderer, but not the Qt backend.
pegloft_fuzz(online_table src/core src/rules src/ai src/campaign src/storage src/sound src/net)
file(GLOB online_table_render ${root}/src/gfx/CribRender*.cpp)
target_sources(fuzz_online_table PRIVATE ${root}/src/gfx/CribGfx.cpp ${root}/src/gfx/CribGfxList.cpp
                                         ${online_table_render})
find_package(Threads REQUIRED)
target_link_libraries(fuzz_online_table PRIVATE Threads::Threads)
find_package(OpenSSL REQUIRED)
target_link_libraries(fuzz_online_table PRIVATE OpenSSL::SSL OpenSSL::Crypto)
target_include_directories(fuzz_online_table PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
