# The reader of a room's journal entries, with only the files it needs.
add_executable(fuzz_room_entry ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_room_entry.cpp
  ${root}/server/rooms/RoomRecord.cpp ${root}/server/rooms/RoomSettings.cpp
  ${root}/server/protocol/ServerLine.cpp ${root}/server/protocol/ServerText.cpp)
target_include_directories(fuzz_room_entry PRIVATE ${root}/src ${root})
target_compile_options(fuzz_room_entry PRIVATE ${fuzz_flags} -Wall -Wextra)
target_link_options(fuzz_room_entry PRIVATE ${fuzz_flags})
