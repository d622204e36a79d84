# Faults of isotopes.csv for make_isotope_rows (bad_csv_check.cmake), against
# a small elements.csv.
file(WRITE ${WORK_DIR}/elements.csv "ID,SYMBOL,WEIGHT\n1,H,1.008\n2,He,4.002602\n6,C,12.011\n")
set(leading_args ${WORK_DIR}/elements.csv)
set(head "ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION,STABLE\n1,H,1,1.007825031898,0.999885,1\n")
# name | file contents | part of the message
set(cases
  "header|ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION\n1,H,1,1.0078,1\n|:1: the header must be ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION,STABLE"
  "fields|${head}2,He,4,4.00260325413,1\n|:3: 5 fields"
  "unknown|${head}3,Li,7,7.016003434,0.9241,1\n|:3: ID 3 is in no row of elements.csv"
  "symbol|${head}2,he,4,4.00260325413,1,1\n|:3: ID 2 is He in elements.csv, not he"
  "mass number|${head}2,He,04,4.00260325413,1,1\n|:3: MASS_NUMBER \"04\" is not a whole number"
  "exponent|${head}2,He,4,4.0026e0,1,1\n|:3: MASS \"4.0026e0\" is not a decimal number"
  "mass shifted|${head}2,He,4,3.01602932197,1,1\n|:3: MASS 3.01602932197 is not within 0.25 of the mass number 4"
  "composition|${head}2,He,4,4.00260325413,1.5,1\n|:3: COMPOSITION 1.5 is above 1"
  "stable|${head}2,He,4,4.00260325413,1,yes\n|:3: STABLE \"yes\" is neither 1 nor 0"
  "order|${head}1,H,3,3.01604928132,,0\n1,H,2,2.014101777844,0.000115,1\n|:4: a row with a composition after one without, for H"
  "mass order|${head}1,H,1,1.007825031898,0.999885,1\n|:3: H-1 is not after H-1 by mass number"
  "apart|${head}6,C,12,12,0.9893,1\n1,H,2,2.014101777844,0.000115,1\n|:4: the rows of H do not lie together"
  "blank|${head}\n2,He,4,4.00260325413,1,1\n|:3: 1 fields"
  "norows|ID,SYMBOL,MASS_NUMBER,MASS,COMPOSITION,STABLE\n|no isotope rows")
