# A Hall of Fame row as PostgreSQL hands it back, and the page made of it.
pegloft_fuzz(fame_row src/rules)
target_sources(fuzz_fame_row PRIVATE ${root}/server/fame/FameRow.cpp
                                     ${root}/server/fame/FamePage.cpp
                                     ${root}/server/protocol/ServerText.cpp)
