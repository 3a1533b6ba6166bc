# The settings load runs in the controller, so the target has every plain C++
# subsystem the controller links to: the drawing interface's helpers (not its
# Qt backend) and, once the controller uses it, the online link.
set(settings_folders src/core src/rules src/ai src/campaign src/storage src/sound)
if(EXISTS ${root}/src/net)
  list(APPEND settings_folders src/net)
endif()
pegloft_fuzz(settings ${settings_folders})
target_sources(fuzz_settings PRIVATE ${root}/src/gfx/CribGfx.cpp)
find_package(Threads REQUIRED)
target_link_libraries(fuzz_settings PRIVATE Threads::Threads)
find_package(OpenSSL QUIET)
if(OpenSSL_FOUND)
  target_link_libraries(fuzz_settings PRIVATE OpenSSL::SSL OpenSSL::Crypto)
endif()
