// The library's four C exports are defined here (module boundary).
