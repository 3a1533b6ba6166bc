pegloft_fuzz(server_line server/protocol src/rules)
