pegloft_fuzz(cards src/rules src/ai)
