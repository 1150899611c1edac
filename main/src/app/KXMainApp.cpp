// The application object: start-up and shutdown of the program.
