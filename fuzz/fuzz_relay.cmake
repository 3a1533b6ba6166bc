# The readers of what servers of a cluster tell each other through Redis.
add_executable(fuzz_relay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_relay.cpp
  ${root}/server/cluster/RelayEnvelope.cpp ${root}/server/cluster/RoomListText.cpp)
target_include_directories(fuzz_relay PRIVATE ${root}/src ${root})
target_compile_options(fuzz_relay PRIVATE ${fuzz_flags} -Wall -Wextra)
target_link_options(fuzz_relay PRIVATE ${fuzz_flags})
