# What a Redis server sends, read by hiredis under the client's bounds.
pegloft_fuzz(redis_reply)
target_sources(fuzz_redis_reply PRIVATE ${root}/server/redis/RedisBudget.cpp
                                        ${root}/server/redis/RedisReply.cpp)
target_link_libraries(fuzz_redis_reply PRIVATE hiredis)
