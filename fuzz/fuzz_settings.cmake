# The settings load runs in the controller, with every plain C++ subsystem
# it links to (the drawing interface's helpers, not its Qt backend).
pegloft_fuzz(settings src/core src/rules src/ai src/campaign src/storage src/sound)
target_sources(fuzz_settings PRIVATE ${root}/src/gfx/CribGfx.cpp)
