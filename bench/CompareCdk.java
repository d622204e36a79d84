// Formulas a second for CDK's MolecularFormulaManipulator: parse each text
// afresh and take its molecular weight (average masses of the natural
// isotopes), as our calculator weighs a typed formula.
import org.openscience.cdk.interfaces.IChemObjectBuilder;
import org.openscience.cdk.interfaces.IMolecularFormula;
import org.openscience.cdk.silent.SilentChemObjectBuilder;
import org.openscience.cdk.tools.manipulator.MolecularFormulaManipulator;

public final class CompareCdk {
  // The mix of bench/formula_bench.cpp; square brackets written as
  // parentheses, and the hydrate with CDK's own separator ".".
  private static final String[] FORMULAS = {"H2O", "Ca(OH)2", "(H2O)3", "C6H12O6", "Ca3(PO4)2",
      "Co(NH3)6Cl3", "K3Fe(CN)6", "CuSO4.5H2O", "(Co(NH3)6)Cl3"};

  public static void main(String[] args) {
    final double seconds = args.length > 0 ? Double.parseDouble(args[0]) : 3.0;
    final IChemObjectBuilder builder = SilentChemObjectBuilder.getInstance();
    if (args.length > 1 && args[1].equals("--weights")) {
      for (String text : FORMULAS) {
        IMolecularFormula formula = MolecularFormulaManipulator.getMolecularFormula(text, builder);
        System.out.println(text + "\t" + MolecularFormulaManipulator.getMass(formula, MolecularFormulaManipulator.MolWeight));
      }
      return;
    }
    double sink = 0;
    long count = 0;
    // A second of warming up, so that the JIT has compiled the parser.
    for (long end = System.nanoTime() + 1_000_000_000L; System.nanoTime() < end;)
      for (String text : FORMULAS)
        sink += MolecularFormulaManipulator.getMass(
            MolecularFormulaManipulator.getMolecularFormula(text, builder), MolecularFormulaManipulator.MolWeight);
    final long start = System.nanoTime();
    final long deadline = start + (long) (seconds * 1e9);
    while (System.nanoTime() < deadline) {
      for (String text : FORMULAS)
        sink += MolecularFormulaManipulator.getMass(
            MolecularFormulaManipulator.getMolecularFormula(text, builder), MolecularFormulaManipulator.MolWeight);
      count += FORMULAS.length;
    }
    final double elapsed = (System.nanoTime() - start) / 1e9;
    if (sink == 42) System.err.println();  // keeps the weights used
    System.out.println(count / elapsed);
  }
}
