# The server's reader of client WebSocket frames.
pegloft_fuzz(server_frames server/protocol src/rules)
