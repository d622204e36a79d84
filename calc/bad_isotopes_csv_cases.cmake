# Faults of isotopes.csv for write_isotope_rows.cmake (data/bad_csv_check.cmake).
set(leading_args -P ${CMAKE_CURRENT_LIST_DIR}/write_isotope_rows.cmake)
set(head "ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION\n1,H,1,1.007825031898,0.999885\n")
# name | file contents | part of the message
set(cases
  "header|ID,SYMBOL,MASS,COMPOSITION\n1,H,1.0078,1\n|:1: the header is not ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION"
  "fields|${head}2,He,4,4.00260325413\n|:3: '2,He,4,4.00260325413' is not"
  "symbol|${head}2,he,4,4.00260325413,1\n|:3: '2,he,4,4.00260325413,1' is not"
  "exponent|${head}2,He,4,4.0026e0,1\n|:3: '2,He,4,4.0026e0,1' is not"
  "composition|${head}2,He,4,4.00260325413,1.5\n|:3: '2,He,4,4.00260325413,1.5' is not"
  "blank|${head}\n2,He,4,4.00260325413,1\n|:3: '' is not")
