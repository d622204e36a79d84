# Faults of standard_atomic_weights.csv for make_standard_weights
# (bad_csv_check.cmake), against a small elements.csv.
file(WRITE ${WORK_DIR}/elements.csv "ID,SYMBOL,WEIGHT\n1,H,1.008\n8,O,15.999\n27,Co,58.933194\n43,Tc,97\n")
set(leading_args ${WORK_DIR}/elements.csv)
set(head "ID,SYMBOL,VALUE,UNCERTAINTY,LOWER,UPPER\n1,H,,,1.00784,1.00811\n")
# name | file contents | part of the message
set(cases
  "header|ID,SYMBOL,VALUE,LOWER,UPPER\n|:1: the header must be ID,SYMBOL,VALUE,UNCERTAINTY,LOWER,UPPER"
  "fields|${head}27,Co,58.933194,0.000003\n|:3: 4 fields"
  "unknown|${head}2,He,4.002602,0.000002,,\n|:3: ID 2 is in no row of elements.csv"
  "symbol|${head}27,Cu,63.546,0.003,,\n|:3: ID 27 is Co in elements.csv, not Cu"
  "twice|${head}1,H,,,1.00784,1.00811\n|:3: ID 1 appears twice"
  "both|${head}27,Co,58.933194,0.000003,58.9,59.0\n|:3: give VALUE and UNCERTAINTY, or LOWER and UPPER"
  "neither|${head}43,Tc,,,,\n|:3: give VALUE and UNCERTAINTY, or LOWER and UPPER"
  "half|${head}27,Co,58.933194,,,\n|:3: UNCERTAINTY \"\" is not a decimal number"
  "zero|${head}27,Co,58.933194,0,,\n|:3: UNCERTAINTY \"0\" is not above 0"
  "reversed|${head}8,O,,,15.99977,15.99903\n|:3: LOWER \"15.99977\" is not below UPPER \"15.99903\""
  "digit lost|${head}27,Co,58.93194,0.000003,,\n|:3: elements.csv gives Co 58.933194, outside 58.93194 ± 0.000003"
  "norows|ID,SYMBOL,VALUE,UNCERTAINTY,LOWER,UPPER\n|no element rows")
