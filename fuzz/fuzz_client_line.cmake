# The client's reader of server lines, over a link with no network.
pegloft_fuzz(client_line src/rules)
target_sources(fuzz_client_line PRIVATE ${root}/src/net/CribClient.cpp
                                        ${root}/src/net/CribClientLines.cpp)
